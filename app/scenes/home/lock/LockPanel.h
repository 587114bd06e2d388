#pragma once

#include "app/scenes/home/lock/LockPanels.h"
