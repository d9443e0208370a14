/* The floor of the run log: COUNT messages of 64 bytes, each an open, append and close of the
 * file, by a minimal C program. Prints the milliseconds they took. Usage: log_floor FILE COUNT */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const long count = atol(argv[2]);
  static const char message[] = "Lock file successfully: /home/user/quillaven/jobs/0001.prn\r\n";
  char line[64];
  for (int i = 0; i < 64; ++i) line[i] = i < (int)sizeof message - 1 ? message[i] : ' ';
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (long i = 0; i < count; ++i) {
    const int fd = open(argv[1], O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0 || write(fd, line, sizeof line) != (ssize_t)sizeof line || close(fd) != 0) return 1;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  printf("%ld\n", (end.tv_sec - start.tv_sec) * 1000 + (end.tv_nsec - start.tv_nsec) / 1000000);
  return 0;
}
