// The calendar layer in one include: the lunar year list and conversion, solar terms and
// festivals.
#pragma once

#include "calendar/festivals.h"
#include "calendar/lunar.h"
#include "calendar/lunar_year_list.h"
#include "calendar/solar_terms.h"
