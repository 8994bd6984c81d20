#include "SpPortFd.h"

// The library's handle is a Windows HANDLE there, not a descriptor.
int PortFileDescriptor(sp_port*) { return -1; }
