#pragma once
#include "app/shell.hpp"

namespace pellora::app {

// Checks for a newer version in the background; offers it in a yes/no prompt
// and installs and restarts on yes. Returns at once.
void start_update_task(Shell& shell);

}  // namespace pellora::app
