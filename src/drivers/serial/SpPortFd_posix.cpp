/*
 * Asks libserialport for the open port's descriptor, giving -1 when there is none.
 */
#include "SpPortFd.h"

#include <libserialport.h>

int PortFileDescriptor(sp_port* APort) {
    int fd = -1;
    return sp_get_port_handle(APort, &fd) == SP_OK ? fd : -1;
}
