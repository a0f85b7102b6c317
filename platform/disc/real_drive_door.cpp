/*
 * Opens and closes a drive's tray through libcdio, and reads the tray's state with the Linux
 * CD-ROM drive-status ioctl on the device node.
 */
#include "platform/disc/real_drive_door.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cdio/cdio.h>

#include <climits>  // the status ioctl's slot number

namespace platform::disc {

bool SetRealDriveDoor(const std::filesystem::path& device, bool open) {
  if (open) return cdio_eject_media_drive(device.c_str()) == DRIVER_OP_SUCCESS;
  driver_id_t driver = DRIVER_DEVICE;
  return cdio_close_tray(device.c_str(), &driver) == DRIVER_OP_SUCCESS;
}

bool RealDriveDoorIsOpen(const std::filesystem::path& device) {
  // The non-blocking open lets the node open with no disc in the drive. A node that cannot be
  // opened is reported as a closed tray.
  const int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const int status = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
  ::close(fd);
  return status == CDS_TRAY_OPEN;
}

}  // namespace platform::disc
