#!/usr/bin/python3
"""Drives headless Chromium through the test page (web_page.html) on an https origin the test
serves itself, made a public one, so that the browser's rule for reaching this computer applies
as on a real shop's page. Usage:

  web_browser.py SCENARIO SITE OUT [SENT]

SITE is a folder with web_page.html, quillaven.js, cert.pem and key.pem; the page is served from
it on https://127.0.0.2:8443. OUT gets one fact a line ("name=value"), for the test to check.
  not-running   local access granted, no Quillaven: what printers() fails with
  blocked       local access not granted: what printers() and print() fail with
  denied        local access granted, on https://127.0.0.2:8444: requestAccess with Deny
                pressed on the prompt, then what printers() and print() fail with
  granted       local access granted: the client imported from the endpoint, what printers()
                fails with before the site is allowed, requestAccess
                with Allow pressed on the prompt through the accessibility bus (A11Y names the
                driver), the printers, then 20 jobs at once to cap1 and cap2; each job's bytes
                go to SENT/<n>.data and its name is "browser job <n>"; then 4 jobs over a bad
                line ("bad line job <n>", SENT/bad-<n>.data): no event stream, and each first
                answer lost after Quillaven took the job; then the example page
                (example.html) prints its text twice to cap1 (bytes in SENT/example.data)
Every wait is bounded and says what it waited for when it gives up.
"""
import base64
import functools
import http.server
import json
import os
import random
import shlex
import ssl
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.select import Select

# The page's address; the scenario "denied" is a second site, on a port of its own.
ADDRESS, PORT = "127.0.0.2", 8443
DENIED_PORT = 8444
ORIGIN = "https://%s:%d" % (ADDRESS, PORT)
JOBS = 20
FORMS = ["bytes", "string", "arraybuffer", "blob"]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def serve_site(site):
    """The page's https origin, on a thread of its own."""
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer((ADDRESS, PORT), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(site, "cert.pem"), os.path.join(site, "key.pem"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/lib/chromium/chromium"
    for flag in ["--headless=new", "--no-sandbox", "--user-data-dir=" + profile,
                 "--ignore-certificate-errors", "--disable-gpu", "--no-first-run",
                 "--disable-dev-shm-usage", "--disable-background-networking",
                 "--ip-address-space-overrides=%s:%d=public" % (ADDRESS, PORT)]:
        options.add_argument(flag)
    options.accept_insecure_certs = True
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(60)
    return driver


def wait_until(limit, what, test):
    end = time.monotonic() + limit
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() >= end:
            sys.exit("gave up after %d s waiting for: %s" % (limit, what))
        time.sleep(0.1)


def step(driver, name, *args, limit=60):
    """Runs one of the page's steps; its JSON answer."""
    driver.set_script_timeout(limit)
    try:
        return driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "window.steps[arguments[0]](...arguments[1])"
            "  .then(done, (e) => done({thrown: String(e)}));", name, list(args))
    except TimeoutException:
        sys.exit("gave up after %d s waiting for the page's step %s" % (limit, name))


def open_page(driver, grant):
    driver.get(ORIGIN + "/web_page.html")
    wait_until(30, "the test page's module to load",
               lambda: driver.execute_script("return window.ready === true"))
    if grant:
        driver.execute_cdp_cmd("Browser.grantPermissions",
                               {"origin": ORIGIN, "permissions": ["loopbackNetwork"]})


def a11y(*args):
    command = shlex.split(os.environ["A11Y"]) + list(args)
    return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=60).returncode == 0


def payloads(count=JOBS, title="browser job"):
    """The jobs: random bytes (text for the string form, as it goes as UTF-8), to both queues,
    in each form the client takes."""
    jobs = []
    for n in range(count):
        form = FORMS[n % len(FORMS)]
        if form == "string":
            data = ("^XA^FO20,20^FD%s %d, é ü 漢 %s^FS^XZ\n" %
                    (title, n, os.urandom(8).hex())).encode()
        else:
            data = os.urandom(random.randint(512, 8192))
        jobs.append({"printer": "cap%d" % (n % 2 + 1), "name": "%s %d" % (title, n),
                     "copies": 1, "form": form, "data": base64.b64encode(data).decode()})
    return jobs


def keep(jobs, sent, prefix):
    os.makedirs(sent, exist_ok=True)
    for n, job in enumerate(jobs):
        with open(os.path.join(sent, "%s%d.data" % (prefix, n)), "wb") as f:
            f.write(base64.b64decode(job["data"]))


def summary(facts, name, results):
    """How the page saw a batch of jobs."""
    facts[name + ".answered"] = len(results)
    facts[name + ".ids"] = len({r["id"] for r in results if r["id"]})
    facts[name + ".printed"] = sum(1 for r in results if r["printed"] and r["ended"] == "printed")
    facts[name + ".copies"] = sum(r["copiesPrinted"] for r in results)
    facts[name + ".seen.printed"] = sum(1 for r in results if r["seen"][-1:] == ["printed"])
    facts[name + ".errors"] = json.dumps([r["error"] for r in results if r["error"]])


def not_running(driver, facts):
    open_page(driver, grant=True)
    facts["printers.kind"] = step(driver, "printers").get("kind")


def blocked(driver, facts):
    open_page(driver, grant=False)
    answer = step(driver, "printers")
    facts["printers.kind"] = answer.get("kind")
    facts["printers.permission"] = answer.get("permission")
    job = payloads()[0]
    facts["print.kind"] = step(driver, "printOne", job).get("kind")


def press_on_prompt(facts, button):
    prompt = ORIGIN + " wants to print on this computer."
    wait_until(30, "the prompt %r" % prompt, lambda: a11y("find", prompt))
    facts[button.lower() + ".pressed"] = a11y("press", button, prompt)


def denied(driver, facts):
    open_page(driver, grant=True)
    step(driver, "startAccess")
    press_on_prompt(facts, "Deny")
    facts["access.kind"] = step(driver, "accessAnswer", limit=30).get("kind")
    facts["printers.kind"] = step(driver, "printers").get("kind")
    facts["print.kind"] = step(driver, "printOne", payloads()[0]).get("kind")


def granted(driver, facts, sent):
    open_page(driver, grant=True)
    facts["served"] = step(driver, "useServedClient").get("served")
    facts["before.kind"] = step(driver, "printers").get("kind")
    step(driver, "startAccess")
    press_on_prompt(facts, "Allow")
    facts["access"] = step(driver, "accessAnswer", limit=30)
    facts["printers"] = " ".join(sorted(p["name"] for p in step(driver, "printers")["printers"]))
    jobs = payloads()
    keep(jobs, sent, "")
    results = step(driver, "printAll", jobs, limit=120)
    if isinstance(results, dict):
        facts["jobs.thrown"] = results["thrown"]
        return
    summary(facts, "jobs", results)
    flaky = payloads(4, "bad line job")
    keep(flaky, sent, "bad-")
    answer = step(driver, "printOverBadLine", flaky, limit=60)
    if "thrown" in answer:
        facts["bad.thrown"] = answer["thrown"]
        return
    facts["bad.lost"] = answer["lost"]
    summary(facts, "bad", answer["jobs"])
    example(driver, facts, sent)


def example(driver, facts, sent):
    """The example page, as a person uses it: the printers listed, text typed, two copies,
    Print; the job's line shows it printed."""
    driver.get(ORIGIN + "/example.html")
    status = lambda: driver.find_element(By.ID, "status").text
    wait_until(30, "the example page to list the printers", lambda: "printer(s)" in status())
    Select(driver.find_element(By.ID, "printer")).select_by_value("cap1")
    text = "example page %s é\n" % os.urandom(8).hex()
    with open(os.path.join(sent, "example.data"), "wb") as f:
        f.write(text.encode())
    driver.execute_script("document.getElementById('text').value = arguments[0]", text)
    copies = driver.find_element(By.ID, "copies")
    copies.clear()
    copies.send_keys("2")
    driver.find_element(By.ID, "print").click()
    line = lambda: driver.find_element(By.CSS_SELECTOR, "#jobs li span").text
    wait_until(60, "the example page's job to show printed",
               lambda: line().endswith(": printed, 2 printed"))
    facts["example"] = "printed"


def main():
    global PORT, ORIGIN
    scenario, site, out = sys.argv[1], sys.argv[2], sys.argv[3]
    if scenario == "denied":
        PORT = DENIED_PORT
        ORIGIN = "https://%s:%d" % (ADDRESS, PORT)
    server = serve_site(site)
    profile = tempfile.mkdtemp(prefix="chromium-", dir=os.path.dirname(os.path.abspath(out)))
    driver = browser(profile)
    facts = {}
    try:
        if scenario == "not-running":
            not_running(driver, facts)
        elif scenario == "blocked":
            blocked(driver, facts)
        elif scenario == "denied":
            denied(driver, facts)
        else:
            granted(driver, facts, sys.argv[4])
    finally:
        driver.quit()
        server.shutdown()
        with open(out, "w") as f:
            for name, value in facts.items():
                if not isinstance(value, str):
                    value = json.dumps(value)
                f.write("%s=%s\n" % (name, value))


if __name__ == "__main__":
    main()
