#pragma once
// The file descriptor behind an open port of the serial port library, for the advisory lock and the
// low-latency request, which exist on Unix-like systems only; -1 elsewhere.

struct sp_port;

int PortFileDescriptor(sp_port* APort);
