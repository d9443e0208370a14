#!/usr/bin/env bash
# The environment variable installer with its real stores in temporary folders: the files read
# back through systemd's own environment.d generator and through a login shell, the notice on a
# private session bus, foreign lines, a scope without the right to change it, and a value that
# cannot be stored. The all-users root is a temporary folder; /etc is only ever shown to the
# readers through a bind mount in a private mount namespace.
source "$(dirname "$0")/lib.sh"
GENERATOR=/usr/lib/systemd/user-environment-generators/30-systemd-environment-d-generator
NAMES=(QUILLAVEN QUILLAVENJOBS KVL_DATA_PATH AMBREL AMBREL_TEMP)

mkdir -p "$APP/tests"
cp "$BUILD/tests/env_installer_driver" "$APP/tests/"
DRIVER=$APP/tests/env_installer_driver
ROOT=$WORK/root/
mkdir -p "${ROOT}etc/environment.d" "${ROOT}etc/profile.d"
export XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data
USER_FILE=$XDG_CONFIG_HOME/environment.d/61-quillaven.conf
ALL_FILE=${ROOT}etc/environment.d/60-quillaven.conf
PROFILE=${ROOT}etc/profile.d/quillaven.sh

# The five values the driver derives from an executable path, in the order of NAMES.
expected_values() {
  local dir=${1%/*}/
  printf '%s\n' "$1" "${dir}jobs/" "${dir}xml/" "${dir}ambrel" "${dir}temp/"
}

# Runs a reader with the temporary all-users folders mounted over /etc's, in a private mount
# namespace, with an empty environment but for the user's folders.
with_private_etc() {
  local envdir=/etc/environment.d
  [ -d "$envdir" ] || envdir=/usr/lib/environment.d
  unshare --mount --propagation private -- bash -c '
    mount --bind "$1" "$2" && mount --bind "$3" /etc/profile.d || exit 99
    shift 3
    exec env -i HOME="$HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" "$@"' \
    _ "${ROOT}etc/environment.d" "$envdir" "${ROOT}etc/profile.d" "$@"
}

# What the user's service manager would start programs with: the generator's output, which is
# in shell syntax, evaluated by sh; prints the five values.
generated_values() {
  local generated
  generated=$(with_private_etc "$GENERATOR") || return 1
  env -i sh -c 'eval "$1"; for n in QUILLAVEN QUILLAVENJOBS KVL_DATA_PATH AMBREL AMBREL_TEMP; do
    eval "printf \"%s\\n\" \"\${$n-<unset>}\""; done' _ "$generated"
}

# What a login shell sees: /etc/profile runs the profile.d scripts.
login_shell_values() {
  with_private_etc sh -l -c 'for n in QUILLAVEN QUILLAVENJOBS KVL_DATA_PATH AMBREL AMBREL_TEMP; do
    eval "printf \"%s\\n\" \"\${$n-<unset>}\""; done'
}

unset_values() { printf '<unset>\n%.0s' 1 2 3 4 5; }
one_set_in() { [ "$(grep -cE '^(export )?QUILLAVEN=' "$1")" -eq 1 ] && [ "$(wc -l <"$1")" -eq 5 ]; }

# --- A private session bus: a service that records the environment it is activated with, and a
# monitor that records the calls to the bus and to the (absent) service manager.
mkdir -p "$XDG_DATA_HOME/dbus-1/services"
cat >"$WORK/record-activation.sh" <<SCRIPT
#!/bin/sh
env -0 >"$WORK/activation.env"
exit 1
SCRIPT
chmod +x "$WORK/record-activation.sh"
cat >"$XDG_DATA_HOME/dbus-1/services/org.quillaven.test.Recorder.service" <<SERVICE
[D-BUS Service]
Name=org.quillaven.test.Recorder
Exec=$WORK/record-activation.sh
SERVICE
dbus-daemon --session --nofork --print-address=3 3>"$WORK/bus.address" 2>"$WORK/bus.log" &
BUS_PIDS=($!)
wait_for test -s "$WORK/bus.address"
BUS=$(head -n1 "$WORK/bus.address")
dbus-monitor --address "$BUS" "type='method_call',member='UpdateActivationEnvironment'" \
  "type='method_call',member='UnsetAndSetEnvironment'" >"$WORK/monitor.log" 2>&1 &
BUS_PIDS+=($!)
CHILDREN+=("${BUS_PIDS[@]}")
monitor_ready() {
  DBUS_SESSION_BUS_ADDRESS=$BUS dbus-send --session --dest=org.freedesktop.DBus \
    --type=method_call /org/freedesktop/DBus org.freedesktop.DBus.UpdateActivationEnvironment \
    dict:string:string:QUILLAVEN_MONITOR_READY,1 2>/dev/null
  grep -q QUILLAVEN_MONITOR_READY "$WORK/monitor.log"
}
wait_for monitor_ready

# The value the bus now gives the services it starts.
activation_value() {
  rm -f "$WORK/activation.env"
  DBUS_SESSION_BUS_ADDRESS=$BUS dbus-send --session --print-reply --reply-timeout=5000 \
    --dest=org.quillaven.test.Recorder / org.quillaven.test.Recorder.Record >/dev/null 2>&1
  wait_for test -f "$WORK/activation.env" || return 1
  tr '\0' '\n' <"$WORK/activation.env" | sed -n "s/^$1=//p"
}
calls() { grep -c "member=UnsetAndSetEnvironment" "$WORK/monitor.log"; }

# A path with every character that an expanding reader would change.
EXE='/opt/a b/%PATH%/$HOME/${X}/$$/"q"/#c/it'\''s/back\slash/`id`/ü €/quillaven'
run() { DBUS_SESSION_BUS_ADDRESS=$BUS "$DRIVER" "$ROOT" "$@"; }

# --- Install for the current user: the files, the readers, the notice.
check "install for the user" run "$EXE" install-user
check "user file written" test -f "$USER_FILE"
check "nothing for all users" test ! -e "$ALL_FILE" -a ! -e "$PROFILE"
check "generator reads the values unchanged" cmp -s <(generated_values) <(expected_values "$EXE")
activation_has() { [ "$(activation_value "$1")" = "$2" ]; }
check "activation environment has the value" activation_has QUILLAVEN "$EXE"
check "two notices to the service manager" test "$(calls)" -eq 2
check "the notice sets the five" grep -qF "string \"AMBREL_TEMP=${EXE%quillaven}temp/\"" \
  "$WORK/monitor.log"
check "no service started to take the notice" \
  bash -c '! grep -q "Activating service name=.org.freedesktop.systemd1" "$1"' _ "$WORK/bus.log"

# --- Install for all users: moves the set; the login shell and the generator read it.
EXE2='/srv/x y/$1 & "z"/quillaven'
check "install for all users" run "$EXE2" install-all
check "user file removed" test ! -e "$USER_FILE"
check "generator reads the all-users values" cmp -s <(generated_values) <(expected_values "$EXE2")
check "login shell reads them" cmp -s <(login_shell_values) <(expected_values "$EXE2")
check "install again" run "$EXE2" install-all
check "one set in environment.d" one_set_in "$ALL_FILE"
check "one set in profile.d" one_set_in "$PROFILE"
check "six notices so far" test "$(calls)" -eq 6

# --- Uninstall: nothing left to read, one notice that unsets the five.
check "uninstall" run "$EXE2" uninstall
check "all-users files removed" test ! -e "$ALL_FILE" -a ! -e "$PROFILE"
check "generator reads nothing" cmp -s <(generated_values) <(unset_values)
check "login shell reads nothing" cmp -s <(login_shell_values) <(unset_values)
check "uninstall notice" test "$(calls)" -eq 7
check "uninstall notice unsets" bash -c 'tail -n 12 "$1" | grep -q "string \"AMBREL_TEMP\""' _ \
  "$WORK/monitor.log"

# --- Foreign lines survive byte for byte, in both scopes.
mkdir -p "${USER_FILE%/*}"
printf '# mine\r\nEDITOR="vi"\nquillaven=lower\nQUILLAVEN="/old"\nLAST=1' >"$USER_FILE"
printf 'LANG=C.UTF-8\n' >"$ALL_FILE"
printf '# site\nexport AMBREL=/old\numask 022\n' >"$PROFILE"
check "install over foreign lines" run "$EXE" install-user
check "foreign user lines kept" cmp -s <(head -n 4 "$USER_FILE") \
  <(printf '# mine\r\nEDITOR="vi"\nquillaven=lower\nLAST=1\n')
check "then the five" test "$(tail -n +5 "$USER_FILE" | grep -c '^[A-Z_]*="')" -eq 5
check "generator still reads the values" cmp -s <(generated_values) <(expected_values "$EXE")
check "uninstall around foreign lines" run "$EXE" uninstall
check "user file back to its own lines" cmp -s "$USER_FILE" \
  <(printf '# mine\r\nEDITOR="vi"\nquillaven=lower\nLAST=1\n')
check "all-users foreign line kept" cmp -s "$ALL_FILE" <(printf 'LANG=C.UTF-8\n')
check "profile foreign lines kept" cmp -s "$PROFILE" <(printf '# site\numask 022\n')
check "no temporary files left" test -z "$(find "$WORK/config" "$ROOT" -name '.*.XXXXXX' -o -name '.*-quillaven.conf.*' -o -name '.quillaven.sh.*')"
rm -f "$USER_FILE" "$ALL_FILE" "$PROFILE"

# --- A value that cannot be stored: the error box's text, nothing written after the deletions.
run "$EXE" install-user
status=0
run $'/opt/line\nbreak/quillaven' install-user 2>"$WORK/err" || status=$?
check "line break: status 1" test "$status" -eq 1
check "line break: error text" cmp -s "$WORK/err" <(printf "Failed to set data for 'QUILLAVEN'\n")
check "line break: earlier set removed, nothing written" test ! -e "$USER_FILE"

# --- An all-users store that cannot be written (a file where its folder should be): nothing is
# written there, and both passes of Install still send their notice.
BLOCKED=$WORK/blocked/
mkdir -p "${BLOCKED}etc"
touch "${BLOCKED}etc/environment.d"
calls_before=$(calls)
check "blocked store: install for all users" env DBUS_SESSION_BUS_ADDRESS="$BUS" "$DRIVER" \
  "$BLOCKED" "$EXE" install-all
check "blocked store: nothing written" test ! -e "${BLOCKED}etc/profile.d"
calls_are() { [ "$(calls)" -eq "$1" ]; }
check "blocked store: two notices" wait_for calls_are $((calls_before + 2))

# --- Without the right to change /etc: passed over silently, the user's set still removed.
run "$EXE" install-all
NOBODY=$WORK/nobody
mkdir -p "$NOBODY/config/environment.d"
chmod 755 "$WORK" "$APP" "$APP/tests"
printf 'QUILLAVEN="/mine"\n' >"$NOBODY/config/environment.d/61-quillaven.conf"
chown -R 65534:65534 "$NOBODY"
as_nobody() {
  setpriv --reuid=65534 --regid=65534 --clear-groups env -i HOME="$NOBODY" \
    XDG_CONFIG_HOME="$NOBODY/config" DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus" \
    "$DRIVER" "$ROOT" "$@"
}
cp "$ALL_FILE" "$WORK/all.before"
cp "$PROFILE" "$WORK/profile.before"
silent() { [ -z "$("$@" 2>&1)" ]; }
check "no right: install for all users says nothing" silent as_nobody "$EXE2" install-all
check "no right: user's own set removed" test ! -e "$NOBODY/config/environment.d/61-quillaven.conf"
check "no right: all-users files untouched" cmp -s "$ALL_FILE" "$WORK/all.before"
check "no right: profile untouched" cmp -s "$PROFILE" "$WORK/profile.before"
check "no right: uninstall succeeds" as_nobody "$EXE2" uninstall
check "no right: still untouched" cmp -s "$ALL_FILE" "$WORK/all.before"

# --- No session bus at all: the passes run and nothing waits.
start_time=$(date +%s%N)
check "no bus: install" env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$WORK/runtime" \
  "$DRIVER" "$ROOT" "$EXE" install-user
check "no bus: quick" test $(( ($(date +%s%N) - start_time) / 1000000 )) -lt 3000

kill "${BUS_PIDS[@]}" 2>/dev/null
wait "${BUS_PIDS[@]}" 2>/dev/null || true
finish
