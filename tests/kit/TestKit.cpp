#include "kit/TestKit.h"
