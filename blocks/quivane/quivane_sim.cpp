#include <cmath>
#include <compare>
#include <cstdint>

#include "blocks/common/blockrecord.h"
#include "blocks/common/floattable.h"
#include "blocks/common/simconfig.h"

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr std::int64_t kSecondsPerDay = 86400;

bool FProgramInited = false;

}  // namespace

// Each of the two BCD parts is taken modulo 256, as a byte would hold it.
extern "C" TOVALIK_EXPORT void _TIMETOMINUTES_SIM(std::int32_t time, std::int32_t* minutes) {
    auto t = static_cast<std::uint32_t>(time);
    auto low = static_cast<std::uint8_t>((t & 0x0F) + 10 * ((t >> 4) & 0x0F));
    auto high = static_cast<std::uint8_t>(((t >> 8) & 0x0F) + 10 * (t >> 12));
    *minutes = low + 60 * high;
}

extern "C" TOVALIK_EXPORT void _TOMINLIMIT_SIM(std::int32_t time, std::int32_t* minutes) {
    _TIMETOMINUTES_SIM(time, minutes);
    if (*minutes > kMinutesPerDay) *minutes = kMinutesPerDay;
}

extern "C" TOVALIK_EXPORT void _DATETODM_SIM(std::int32_t date, std::int32_t* day,
                                             std::int32_t* month) {
    auto d = static_cast<std::uint32_t>(date);
    *day = static_cast<std::int32_t>(((d >> 8) & 0x0F) + 10 * (d >> 12));
    *month = static_cast<std::int32_t>((d & 0x0F) + 10 * ((d >> 4) & 0x0F));
}

namespace {

int Minutes(std::int32_t time) {
    std::int32_t m;
    _TIMETOMINUTES_SIM(time, &m);
    return m;
}

int LimitedMinutes(std::int32_t time) {
    std::int32_t m;
    _TOMINLIMIT_SIM(time, &m);
    return m;
}

std::int64_t Seconds(std::int32_t time) {
    return 60 * std::int64_t{Minutes(time)};
}

int WrapDay(int minutes) {
    minutes %= kMinutesPerDay;
    return minutes < 0 ? minutes + kMinutesPerDay : minutes;
}

// Where the time of day lies in a daily period from t1 to t2: d minutes after
// t1, the period span minutes long (both over midnight where needed).
struct TPeriodPlace {
    int D;
    int Span;
    bool Inside() const { return D < Span; }
};

TPeriodPlace PlaceInPeriod(int m1, int m2) {
    int now = Minutes(ConfigTimeOfDay());
    return {WrapDay(now - m1), WrapDay(m2 - m1)};
}

// The whole seconds of a ramp given in minutes: a ramp of half a minute is
// 30 s, not 0.
std::int64_t RampSeconds(float minutes) {
    return WholePart(minutes * 60.0f);
}

bool DayBit(std::int32_t mask, std::int32_t day) {
    return day >= 0 && day < 32 && ((static_cast<std::uint32_t>(mask) >> day) & 1u) != 0;
}

}  // namespace

// Two straight segments through (x1, y1), (xm, ym) and (x2, y2), where ym lies
// on the line from the first to the last point, raised by shift.
extern "C" TOVALIK_EXPORT void _HEATINGPLAN_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    float x = in.Float(0), x1 = in.Float(1), x2 = in.Float(2), xm = in.Float(3);
    float y1 = in.Float(4), y2 = in.Float(5), shift = in.Float(6);
    float ym = (y2 - y1) / (x2 - x1) * (xm - x1) + y1 + shift;
    float y =
        x >= xm ? ym + (x - xm) * (y2 - ym) / (x2 - xm) : y1 + (x - x1) * (ym - y1) / (xm - x1);
    out.SetFloat(0, y);
}

// Switches on when b rises above a + band and off when it falls below a; the
// switch-off test comes second, so it wins.
extern "C" TOVALIK_EXPORT void _STRAIGHTWATERCORR_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float value = in.Float(0), a = in.Float(1), b = in.Float(2);
    bool off = in.Flag(3);
    if (!off) {
        if (b > a + in.Float(4)) st.SetFlag(0, true);
        if (b < a) st.SetFlag(0, false);
    }
    bool active = !off && st.Flag(0);
    out.SetFloat(0, active ? value - (b - a) : value);
    out.SetFlag(1, active);
}

// Optimum start and stop around the occupancy period t1..t2: the required
// time (f2 - f1) / divisor is compared with the time left to the next edge
// of the period, and only eleven calls in a row that find it short latch the
// early start (or stop).
extern "C" TOVALIK_EXPORT void _OSS_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    int m1 = Minutes(in.Int(4)), m2 = Minutes(in.Int(5));
    if (m1 >= kMinutesPerDay || m2 >= kMinutesPerDay) return;
    TPeriodPlace place = PlaceInPeriod(m1, m2);
    bool occupied = place.Inside();
    enum { kStartLatched = 0, kStopLatched = 1, kCounter = 2 };
    enum { kOccupied = 0, kEarlyStart = 1, kEarlyStop = 2 };
    int ownFlag = occupied ? kStopLatched : kStartLatched;
    int ownOut = occupied ? kEarlyStop : kEarlyStart;
    int otherFlag = occupied ? kStartLatched : kStopLatched;
    int otherOut = occupied ? kEarlyStart : kEarlyStop;
    float divisor = occupied ? in.Float(3) : in.Float(2);
    int remaining = occupied ? place.Span - place.D : kMinutesPerDay - place.D;
    if (st.Flag(otherFlag)) {
        st.SetFlag(otherFlag, false);
        out.SetFlag(otherOut, false);
    }
    float required = (in.Float(1) - in.Float(0)) / divisor;
    std::int32_t counter = st.Int(kCounter);
    bool shownOccupied = occupied;
    if (!st.Flag(ownFlag)) {
        if (required < float(remaining)) {
            if (counter > 0) --counter;
        } else if (counter <= 10) {
            ++counter;
        } else {
            st.SetFlag(ownFlag, true);
            out.SetFlag(ownOut, true);
        }
    } else {
        if (required <= 0.0f) out.SetFlag(ownOut, false);
        counter = 0;
        shownOccupied = !occupied;
    }
    out.SetFlag(kOccupied, shownOccupied);
    st.SetInt(kCounter, counter);
}

// Rate of change per minute over a measuring interval. An interval that ended
// without any time counted (measure set for one call only, or cycles shorter
// than a hundredth of a second) divides by zero as floats do: a change gives
// an infinite rate, held at the limits; no change (0/0) keeps the last rate.
extern "C" TOVALIK_EXPORT void _RATE_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float x = in.Float(0);
    bool measure = in.Flag(4), previous = st.Flag(0);
    float rate = in.Float(1);
    if (!measure && previous) {
        std::int32_t elapsed = st.Int(1);
        float change = x - st.Float(2);
        if (elapsed != 0 || change != 0.0f) rate = change / (float(elapsed) / 6000.0f);
    } else if (measure && !previous) {
        st.SetInt(1, 0);
        st.SetFloat(2, x);
    } else if (measure && previous) {
        std::int64_t elapsed = std::int64_t{st.Int(1)} + WholePart(ConfigCycleTime() * 100.0f);
        st.SetInt(1, elapsed > INT32_MAX   ? INT32_MAX
                     : elapsed < INT32_MIN ? INT32_MIN
                                           : static_cast<std::int32_t>(elapsed));
    }
    float min = in.Float(2), max = in.Float(3);
    float shown = rate < min ? min : rate > max ? max : rate;
    out.SetFloat(0, shown);
    in.SetFloat(1, shown);
    st.SetFlag(0, measure);
}

// On the given minutes before t1, off the given minutes before t2.
extern "C" TOVALIK_EXPORT void _PREACT_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    int m1 = Minutes(in.Int(0)), m2 = Minutes(in.Int(2));
    if (m1 >= kMinutesPerDay || m2 >= kMinutesPerDay) return;
    TPeriodPlace place = PlaceInPeriod(m1, m2);
    bool inside = place.Inside();
    std::int32_t lead = inside ? in.Int(3) : in.Int(1);
    int distance = inside ? place.Span - place.D : kMinutesPerDay - place.D;
    if (distance <= lead) inside = !inside;
    out.SetFlag(0, inside);
}

// A correction that ramps in from the start time, changes from the first to
// the second value at the middle time and ramps out after the end time; all
// in seconds since the start day's midnight.
extern "C" TOVALIK_EXPORT void _SPCORRECTCALENDAR_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    float base = in.Float(0);
    if (in.Flag(2)) {
        out.SetFloat(0, base);
        return;
    }
    float a = in.Float(1), c1 = in.Float(3), c2 = in.Float(4), b = in.Float(9);
    std::int64_t r = RampSeconds(in.Float(8));
    std::int64_t s = Seconds(in.Int(5)), m = Seconds(in.Int(6)), e = Seconds(in.Int(7));
    if (m < s) m += kSecondsPerDay;
    if (e < m) e += kSecondsPerDay;
    if (std::fabs(c1) < 0.001f) m = s + r;
    if (std::fabs(c2) < 0.001f) e = m + r;
    std::int64_t now = Seconds(ConfigTimeOfDay());
    if (now < s) now += kSecondsPerDay;
    m = m + WholePart(float(m - s) * b * a / 100.0f);
    if (m > e) m = e - r;
    if (m < s) m = s + r;
    float y = base;
    if (r != 0) {
        float rf = float(r);
        if (s <= now && now <= m && r > 0)
            y = now - s < r ? base + c1 * float(now - s) / rf : base + c1;
        else if (m < now && now <= e && r > 0 && now <= m + r)
            y = base + c1 + float(now - m) * (c2 - c1) / rf;
        else if (m + r < now && now <= e)
            y = base + c2;
        else if (e < now && now <= e + r && r > 0)
            y = base + c2 - float(now - e) * c2 / rf;
    }
    out.SetFloat(0, y);
}

// A correction on the weekdays set in the mask (bit n for weekday n), ramping
// in after the midnight that starts such a day and out after the midnight
// that ends it.
extern "C" TOVALIK_EXPORT void _SPDAYCORRECTION_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    float base = in.Float(0), c = in.Float(1);
    std::int64_t r = RampSeconds(in.Float(2));
    std::int32_t mask = in.Int(3);
    std::int64_t now = Seconds(ConfigTimeOfDay());
    std::int32_t today = ConfigWeekday();
    std::int32_t yesterday = today == 0 ? 6 : today - 1;
    float y;
    bool active;
    if (!DayBit(mask, today)) {
        active = now < r && DayBit(mask, yesterday);
        y = active ? base + c - float(now) * c / float(r) : base;
    } else {
        y = now < r && !DayBit(mask, yesterday) ? base + float(now) * c / float(r) : base + c;
        active = true;
    }
    out.SetFloat(0, y);
    out.SetFlag(1, active);
}

// A time program through the points (time[i], value[i]), interpolated
// linearly. A table without points gives nothing to run: the outputs stay as
// they are (the manual value still applies). A step in the program (two
// points at the same time) takes the later point's value at once.
extern "C" TOVALIK_EXPORT void _PROGRAM_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    enum { kValues, kTimes, kUnit, kRun, kStart, kManualValue, kManual, kRepetitions };
    enum { kValue, kFinished, kSegment, kPosition, kToNext, kLeft };
    enum { kPreviousStart, kElapsed, kStateLeft, kStateFinished };
    TFloatTable values = TFloatTable::FromSlot(in.Word(kValues));
    TFloatTable times = TFloatTable::FromSlot(in.Word(kTimes));
    int n = values.Count() < times.Count() ? values.Count() : times.Count();
    std::int32_t unit = in.Int(kUnit);
    float u = unit == 1 ? 60.0f : unit == 2 ? 3600.0f : 1.0f;
    std::int32_t repetitions = in.Int(kRepetitions);
    bool start = in.Flag(kStart);
    float dt = ConfigCycleTime();

    if (!FProgramInited) {
        st.SetFlag(kPreviousStart, false);
        st.SetFloat(kElapsed, 0.0f);
        st.SetFlag(kStateFinished, false);
        st.SetInt(kStateLeft, repetitions);
    }
    if (n <= 0) {
        if (in.Flag(kManual)) out.SetFloat(kValue, in.Float(kManualValue));
        st.SetFlag(kPreviousStart, start);
        FProgramInited = true;
        return;
    }
    float elapsed = st.Float(kElapsed);
    std::int32_t left = st.Int(kStateLeft);
    bool finished = st.Flag(kStateFinished);
    float value = out.Float(kValue), position = out.Float(kPosition), toNext = out.Float(kToNext);
    std::int32_t segment = out.Int(kSegment);

    if (start && !st.Flag(kPreviousStart)) {
        elapsed = 0.0f;
        finished = false;
        left = repetitions;
        segment = 0;
        position = 0.0f;
        value = values.Get(0);
        toNext = times.Get(0);
    }
    if (in.Flag(kManual)) {
        value = in.Float(kManualValue);
    } else if (in.Flag(kRun) && !finished) {
        elapsed = elapsed + dt;
        float t = elapsed / u, step = dt / u;
        bool ended = false;
        if (times.Get(n - 1) <= t - step) {
            if (repetitions != 0) {
                if (left > 0) --left;
                if (left == 0) {
                    ended = true;
                    finished = true;
                    value = values.Get(n - 1);
                    toNext = 0.0f;
                    segment = 0;
                    position = t;
                }
            }
            if (!ended) {
                t = step;
                elapsed = dt;
            }
        }
        if (!ended && t < times.Get(0)) {
            value = values.Get(0);
            segment = 0;
            position = t;
            toNext = times.Get(0) - t;
            finished = false;
        } else if (!ended && t - step < times.Get(n - 1)) {
            for (int i = 0; i + 1 < n; ++i) {
                float ti = times.Get(i), tn = times.Get(i + 1);
                if (!(ti <= t && t - step < tn)) continue;
                float vi = values.Get(i), vn = values.Get(i + 1);
                float v = vi + (t - ti) * (vn - vi) / (tn - ti);
                bool reached = tn == ti || (vn < vi ? v < vn : v >= vn);
                if (reached) v = vn;
                value = v;
                segment = i + 1;
                finished = false;
                toNext = reached ? 0.0f : tn - t;
                position = reached ? tn : t;
                break;
            }
        }
    }
    out.SetFloat(kValue, value);
    out.SetFlag(kFinished, finished);
    out.SetInt(kSegment, segment);
    out.SetFloat(kPosition, position);
    out.SetFloat(kToNext, toNext);
    out.SetInt(kLeft, left);
    st.SetFlag(kPreviousStart, start);
    st.SetFloat(kElapsed, elapsed);
    st.SetInt(kStateLeft, left);
    st.SetFlag(kStateFinished, finished);
    FProgramInited = true;
}

extern "C" TOVALIK_EXPORT void _SETBOOL_SIM(void* inputs, void* outputs) {
    *TBlockRecord(outputs).FlagByte(0) = *TBlockRecord(inputs).FlagByte(0);
}

namespace {

void CopySlot(void* inputs, void* outputs) {
    TBlockRecord(outputs).SetWord(0, TBlockRecord(inputs).Word(0));
}

bool InsideDay(std::int32_t from, std::int32_t to) {
    int now = Minutes(ConfigTimeOfDay());
    return LimitedMinutes(from) <= now && now <= LimitedMinutes(to);
}

bool IsToday(std::int32_t day) {
    return day == ConfigWeekday() + 1;
}

// A moment of the year, compared month first, then day, then minutes.
struct TYearMoment {
    std::int32_t Month, Day, Minute;
    auto operator<=>(const TYearMoment&) const = default;
};

TYearMoment MomentOf(std::int32_t date, std::int32_t time) {
    TYearMoment m{};
    _DATETODM_SIM(date, &m.Day, &m.Month);
    m.Minute = LimitedMinutes(time);
    return m;
}

}  // namespace

extern "C" TOVALIK_EXPORT void _SETAN_SIM(void* inputs, void* outputs) {
    CopySlot(inputs, outputs);
}
extern "C" TOVALIK_EXPORT void _SETINT_SIM(void* inputs, void* outputs) {
    CopySlot(inputs, outputs);
}
extern "C" TOVALIK_EXPORT void _SETTIME_SIM(void* inputs, void* outputs) {
    CopySlot(inputs, outputs);
}
extern "C" TOVALIK_EXPORT void _SETDATE_SIM(void* inputs, void* outputs) {
    CopySlot(inputs, outputs);
}

// No wrap over midnight: a window whose start lies after its end is never
// inside.
extern "C" TOVALIK_EXPORT void _DAILYSET_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    out.SetFlag(0, InsideDay(in.Int(0), in.Int(1)));
}

// The day input counts 1 Sunday to 7 Saturday.
extern "C" TOVALIK_EXPORT void _WEEKLYSET_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    out.SetFlag(0, IsToday(in.Int(0)));
}

extern "C" TOVALIK_EXPORT void _WKTIMESET_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    out.SetFlag(0, IsToday(in.Int(0)) && InsideDay(in.Int(1), in.Int(2)));
}

// A window of the year, both ends included; an end before the start runs
// over the year's end.
extern "C" TOVALIK_EXPORT void _DATESET_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    TYearMoment from = MomentOf(in.Int(1), in.Int(0));
    TYearMoment to = MomentOf(in.Int(3), in.Int(2));
    TYearMoment now = MomentOf(ConfigDate(), ConfigTimeOfDay());
    bool inside;
    if (from.Month == to.Month && from.Day == to.Day)
        inside = now.Month == from.Month && now.Day == from.Day && from.Minute <= now.Minute &&
                 now.Minute <= to.Minute;
    else if (TYearMoment{to.Month, to.Day, 0} > TYearMoment{from.Month, from.Day, 0})
        inside = from <= now && now <= to;
    else
        inside = now >= from || now <= to;
    out.SetFlag(0, inside);
}

// One press is seen by one call: the block clears its input.
extern "C" TOVALIK_EXPORT void _BUTTON_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    out.SetFlag(0, in.Flag(0));
    in.SetFlag(0, false);
}

// Stored values live in the input record, which the engine keeps.
extern "C" TOVALIK_EXPORT void _STATVARA_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    if (in.Flag(1) && in.Float(2) != in.Float(0)) in.SetFloat(0, in.Float(2));
    out.SetFloat(0, in.Float(0));
}

extern "C" TOVALIK_EXPORT void _STATVARB_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    if (in.Flag(1) && in.Flag(2) != in.Flag(0)) in.SetFlag(0, in.Flag(2));
    out.SetFlag(0, in.Flag(0));
}

extern "C" TOVALIK_EXPORT void _STATVARI_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    if (in.Flag(1) && in.Int(2) != in.Int(0)) in.SetInt(0, in.Int(2));
    out.SetInt(0, in.Int(0));
}
