#pragma once

// Shared helpers of the test programs.
#include "kit/ModalDriver.h"
#include "kit/ScriptedPrompts.h"
#include "kit/Widgets.h"
