#pragma once
// The command lines' side of the configuration target (config/config_target.h):
// while a configuration file is open in the window (file mode), "Burn Command
// List" stores the list into it and "Read Command List" shows its lines,
// instead of talking to a converter.
#include <cstdint>

#include "cmdlist/cmd_list.h"

namespace dalvo {

class ListTarget {
 public:
  virtual ~ListTarget() = default;

  // True while a configuration file (or a new, unsaved one) is open.
  virtual bool fileMode() const = 0;
  // The version word the configuration is for: its command-area limit and the
  // layout of the switch key modes follow from it.
  virtual uint16_t versionRaw() const = 0;

  // The 32 command lines with their remarks.
  virtual CmdListRows rows() const = 0;
  virtual void StoreRows(const CmdListRows& rows) = 0;
};

inline bool InFileMode(const ListTarget* target) { return target && target->fileMode(); }

}  // namespace dalvo
