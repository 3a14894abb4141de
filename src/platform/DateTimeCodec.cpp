#include "platform/DateTimeCodec.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <ctime>

namespace platform {
namespace {

// Day 0 of this count is 1899-12-30; day 25569 is 1970-01-01. The civil conversions below
// count from 0000-03-01, 719468 days before 1970-01-01.
constexpr std::int64_t UnixEpochDay = 25569;
constexpr std::int64_t CivilEpochShift = 719468;
constexpr std::int64_t MsPerDay = 86'400'000;

CivilDateTime civilFromDays(std::int64_t days) {
    const std::int64_t z = days - UnixEpochDay + CivilEpochShift;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    CivilDateTime civil;
    civil.day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    civil.month = int(mp < 10 ? mp + 3 : mp - 9);
    civil.year = int(yearOfEra + era * 400 + (civil.month <= 2 ? 1 : 0));
    return civil;
}

std::int64_t daysFromCivil(int year, int month, int day) {
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - CivilEpochShift + UnixEpochDay;
}

}  // namespace

CivilDateTime DecodeDateTime(DateTime value) {
    // The stored fraction is rounded to the millisecond, which absorbs the binary error of
    // the day fraction (12:00:00.9996 is 12:00:01.000); the display then cuts to the second,
    // so 23:59:59.6 stays on its own day.
    const auto totalMs = static_cast<std::int64_t>(std::llround(value * MsPerDay));
    const std::int64_t days =
        totalMs >= 0 ? totalMs / MsPerDay : (totalMs - MsPerDay + 1) / MsPerDay;
    const std::int64_t secondOfDay = (totalMs - days * MsPerDay) / 1000;
    CivilDateTime civil = civilFromDays(days);
    civil.hour = int(secondOfDay / 3600);
    civil.minute = int(secondOfDay / 60 % 60);
    civil.second = int(secondOfDay % 60);
    return civil;
}

DateTime EncodeDateTime(const CivilDateTime& c) {
    return double(daysFromCivil(c.year, c.month, c.day)) +
           (c.hour * 3600.0 + c.minute * 60.0 + c.second) / 86400.0;
}

// The local date and time of aMoment, to the second.
static DateTime LocalDateTime(std::time_t aMoment) {
    std::tm local{};
    localtime_r(&aMoment, &local);
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec});
}

DateTime NowAsDateTime() {
    return LocalDateTime(std::time(nullptr));
}

DateTime NowAsDateTimeWithMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Converting to local time takes the time zone's lock; a thread converts once per second.
    thread_local std::time_t cachedSecond = -1;
    thread_local DateTime cachedValue = 0;
    if (now.tv_sec != cachedSecond) {
        cachedValue = LocalDateTime(now.tv_sec);
        cachedSecond = now.tv_sec;
    }
    constexpr double MillisecondsPerDay = 86400000.0;
    return cachedValue + (now.tv_nsec / 1000000) / MillisecondsPerDay;
}

std::string FormatDateTime(DateTime value, const std::string& dateSeparator,
                           const std::string& timeSeparator) {
    const CivilDateTime c = DecodeDateTime(value);
    return fmt::format("{:02}{}{:02}{}{:04} {:02}{}{:02}{}{:02}", c.day, dateSeparator, c.month,
                       dateSeparator, c.year, c.hour, timeSeparator, c.minute, timeSeparator,
                       c.second);
}

}  // namespace platform
