// Custom line rates through termios2; kept apart because the kernel's termbits clash with <termios.h>.
#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

bool SetCustomBaudRate(int fd, unsigned baud) {
    termios2 tio{};
    if (ioctl(fd, TCGETS2, &tio) != 0) {
        return false;
    }
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    if (ioctl(fd, TCSETS2, &tio) != 0) {
        return false;
    }
    termios2 check{};
    return ioctl(fd, TCGETS2, &check) == 0 && (check.c_cflag & CBAUD) == BOTHER && check.c_ospeed == baud;
}
