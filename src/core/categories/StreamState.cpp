#include "core/categories/StreamState.h"
