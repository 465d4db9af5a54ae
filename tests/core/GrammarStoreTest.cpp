#include "grammar/GrammarStore.h"

#include <gtest/gtest.h>
