// Hand-written processor tests (placeholder while the suite is written).
#include <gtest/gtest.h>
#include "flat_bus.h"
