/*
 * Keeps the process-wide fetcher as a borrowed pointer; replacing it does not delete the previous
 * one.
 */
#include "core/calendar/HolidayFetcher.h"

namespace tarnwick {

namespace {
HolidayFetcher *g_fetcher = nullptr;
}

HolidayFetcher *HolidayFetcher::installed()
{
    return g_fetcher;
}

void HolidayFetcher::install(HolidayFetcher *fetcher)
{
    g_fetcher = fetcher;
}

} // namespace tarnwick
