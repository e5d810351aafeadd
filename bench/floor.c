/* The benchmark's floor: the requests that every conversion of a TK-931HD
 * data file must make, and nothing else. It reads the typed name from its
 * standard input, opens the file for reading and writing, reads and writes
 * each of the 100 channel entries with one request of its two bytes at its
 * offset (moving channels 0 to 79 up by 480), puts the file on the medium,
 * closes it and says so on its standard output. The benchmark builds it
 * statically, as the program is linked, and runs it as it runs the program.
 * Exit status 1 when a request fails. */

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

int main(void) {
  char name[256];
  ssize_t typed = read(0, name, sizeof name - 1);
  if (typed <= 0) return 1;
  name[typed] = '\0';
  name[strcspn(name, "\r\n")] = '\0';

  int fd = open(name, O_RDWR);
  if (fd < 0) return 1;
  for (int block = 0; block < 10; ++block) {
    for (int index = 0; index < 10; ++index) {
      off_t offset = 560 + 192 * block + 2 * index;
      unsigned char entry[2] = {0, 0};
      if (pread(fd, entry, 2, offset) < 0) return 1;
      unsigned value = entry[0] + 256u * entry[1];
      if (value >= 0x9800 && value <= 0x984F) value += 0x01E0;
      entry[0] = (unsigned char)(value & 0xFF);
      entry[1] = (unsigned char)(value >> 8);
      if (pwrite(fd, entry, 2, offset) != 2) return 1;
    }
  }
  if (fdatasync(fd) != 0 || close(fd) != 0) return 1;
  static const char complete[] = "Process Complete\r\n";
  return write(1, complete, sizeof complete - 1) == sizeof complete - 1 ? 0 : 1;
}
