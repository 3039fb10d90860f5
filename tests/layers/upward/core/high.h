#pragma once
#include "config.h"
#include "util/low.h"
