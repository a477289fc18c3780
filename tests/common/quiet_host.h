// A host for in-process tests of a running machine: no pointer, nothing
// printed, saved programs dropped.
#pragma once
#include "host.h"

class QuietHost final : public VzHost {};
