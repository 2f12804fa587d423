// The shared helpers of every layer in one include: dates, date texts, text utilities,
// the GB18030 codec, the scrambler and the clock.
#pragma once

#include "core/clock.h"
#include "core/date_text.h"
#include "core/date_value.h"
#include "core/errors.h"
#include "core/gb18030.h"
#include "core/scramble.h"
#include "core/text.h"
