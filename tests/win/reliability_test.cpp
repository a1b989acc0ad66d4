#include "testbed.h"
