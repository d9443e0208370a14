/* wait_log_line DIR LINE STDERR: waits, looking every millisecond, until the end of the run log in
 * DIR (its one *.log file) holds the line LINE (its line break left out), then prints the wall
 * clock then in nanoseconds since the epoch, as `date +%s%N` does. Ends with 3 when STDERR holds a line that
 * begins "quillaven: " first (a start-up failure's box), and with 2 after 60 s. Each look is a few
 * system calls, where a shell's loop would start several programs: on a machine of two cores the
 * measuring takes next to no time from the program measured. */
#define _GNU_SOURCE /* memmem */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* Whether the last 4 KiB of the file at path hold text as a whole line. */
static int HoldsLine(const char* path, const char* text) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat info;
  char tail[4097];
  char line[1100];
  int found = 0;
  if (strlen(text) < 1024 && fstat(fd, &info) == 0) {
    const off_t size = info.st_size < 4096 ? info.st_size : 4096;
    const ssize_t got = pread(fd, tail + 1, (size_t)size, info.st_size - size);
    if (got == size) {
      /* A line break stands before the file's first line, so every line is "\n" TEXT and then
       * CR LF, or LF alone where a message holds line breaks of its own. */
      tail[0] = '\n';
      const char* const begin = tail + (size == info.st_size ? 0 : 1);
      const char* const end = tail + 1 + got;
      snprintf(line, sizeof line, "\n%s", text);
      const size_t length = strlen(line);
      for (const char* at = begin; !found && at < end;) {
        const char* hit = memmem(at, (size_t)(end - at), line, length);
        if (!hit) break;
        const char* after = hit + length;
        found = (after < end && *after == '\n') ||
                (after + 1 < end && after[0] == '\r' && after[1] == '\n');
        at = hit + 1;
      }
    }
  }
  close(fd);
  return found;
}

/* Whether the file at path has a line that begins "quillaven: ". */
static int HasFailure(const char* path) {
  FILE* file = fopen(path, "r");
  if (!file) return 0;
  char line[1024];
  int failed = 0;
  while (!failed && fgets(line, sizeof line, file)) failed = strncmp(line, "quillaven: ", 11) == 0;
  fclose(file);
  return failed;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: wait_log_line DIR LINE STDERR\n");
    return 2;
  }
  char log[4096] = "";
  const struct timespec pause = {0, 1000000};
  for (int look = 0; look < 60000; ++look) {
    if (!log[0]) {
      DIR* dir = opendir(argv[1]);
      for (struct dirent* entry; dir && (entry = readdir(dir));) {
        const size_t length = strlen(entry->d_name);
        if (length > 4 && strcmp(entry->d_name + length - 4, ".log") == 0)
          snprintf(log, sizeof log, "%s/%s", argv[1], entry->d_name);
      }
      if (dir) closedir(dir);
    }
    if (log[0] && HoldsLine(log, argv[2])) {
      struct timespec now;
      clock_gettime(CLOCK_REALTIME, &now);
      printf("%lld%09ld\n", (long long)now.tv_sec, now.tv_nsec);
      return 0;
    }
    if (HasFailure(argv[3])) return 3;
    nanosleep(&pause, NULL);
  }
  return 2;
}
