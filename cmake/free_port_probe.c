/* Run while configuring (cmake/EngineTestPort.cmake). With no argument, prints a port P of
 * 127.0.0.1 such that P, P+1 and P+2 can all be listened on now (the engine tests' server takes
 * P; a benchmark's server takes P+2), picked at random below the range the system hands out to
 * outgoing connections, so that no connection is given it later by chance. With a port as
 * argument, exits 0 when that block can be listened on now and 1 otherwise. */
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum { block = 3 };

/* Listening as the test server does (SO_REUSEADDR), then letting go at once. */
static int can_listen(unsigned port) {
  if (port == 0 || port > 65535) return 0;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  struct sockaddr_in address = {0};
  address.sin_family = AF_INET;
  address.sin_port = htons((unsigned short)port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int ok = bind(fd, (struct sockaddr*)&address, sizeof address) == 0 && listen(fd, 1) == 0;
  close(fd);
  return ok;
}

static int block_free(unsigned port) {
  for (unsigned i = 0; i < block; ++i) {
    if (!can_listen(port + i)) return 0;
  }
  return 1;
}

int main(int argc, char** argv) {
  if (argc > 1) return block_free((unsigned)strtoul(argv[1], NULL, 10)) ? 0 : 1;

  unsigned first_ephemeral = 32768;
  FILE* range = fopen("/proc/sys/net/ipv4/ip_local_port_range", "r");
  if (range != NULL) {
    if (fscanf(range, "%u", &first_ephemeral) != 1) first_ephemeral = 32768;
    fclose(range);
  }
  const unsigned low = 20000;
  if (first_ephemeral > low + 100) {
    srand((unsigned)time(NULL) ^ ((unsigned)getpid() << 8));
    for (int attempt = 0; attempt < 1000; ++attempt) {
      unsigned port = low + (unsigned)rand() % (first_ephemeral - low - block);
      if (block_free(port)) {
        printf("%u\n", port);
        return 0;
      }
    }
  }
  /* Fall back on what the system hands out for port 0. */
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {0};
    socklen_t length = sizeof address;
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, (struct sockaddr*)&address, sizeof address) != 0 ||
        getsockname(fd, (struct sockaddr*)&address, &length) != 0) {
      if (fd >= 0) close(fd);
      continue;
    }
    close(fd);
    unsigned port = ntohs(address.sin_port);
    if (port + block - 1 <= 65535 && block_free(port)) {
      printf("%u\n", port);
      return 0;
    }
  }
  return 1;
}
