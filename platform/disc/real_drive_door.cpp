#include "platform/disc/real_drive_door.h"

#include <cdio/cdio.h>

namespace platform::disc {

bool SetRealDriveDoor(const std::filesystem::path& device, bool open) {
  if (open) return cdio_eject_media_drive(device.c_str()) == DRIVER_OP_SUCCESS;
  driver_id_t driver = DRIVER_DEVICE;
  return cdio_close_tray(device.c_str(), &driver) == DRIVER_OP_SUCCESS;
}

}  // namespace platform::disc
