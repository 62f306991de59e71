// sync() of the fuzz targets: nothing. The registry writes and the factory
// reset flush every file system of the machine three times and more per
// input; that would set the pace of the run (and, on a busy disk, time an
// input out), and changes nothing that a read of the images can see. The
// definition in the executable takes the place of the C library's.
#include <unistd.h>

extern "C" void sync() {}
