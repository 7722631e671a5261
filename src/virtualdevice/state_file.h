#pragma once
// The virtual device's stored settings and command lines in a file, so they
// survive a restart of the program. The file is JSON (records as hexadecimal
// text) and is replaced atomically on every save.
#include <QString>

#include "virtualdevice/virtual_device.h"

namespace dalvo::vdev {

// Reads path into *state. A missing file gives the factory state and true.
// A file that cannot be read or understood gives false and *error.
bool LoadStateFile(const QString& path, StoredState* state, QString* error);
bool SaveStateFile(const QString& path, const StoredState& state, QString* error);

}  // namespace dalvo::vdev
