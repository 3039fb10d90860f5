#pragma once
// A lower layer reaching up: the layer check must refuse it.
#include "core/high.h"
