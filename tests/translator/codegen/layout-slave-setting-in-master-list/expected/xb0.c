/* CTRL51 controller program */
#include "xa0.h"
/* Packs BCD pairs into words, high byte first: 06:30 becomes 0x0630, and 15 March becomes 0x1503. */
void _CLOCK(unsigned int *now, unsigned int *today)
{
    *now = (unsigned int)_RTC[0] << 8 | _RTC[1];
    *today = (unsigned int)_RTC[3] << 8 | _RTC[4];
}

int _BCDMIN(unsigned int t)
{
    /* Each nibble is a decimal digit: 0x2130 gives 21 * 60 + 30 = 1290 minutes since midnight. */
    return ((t >> 12) * 10 + (t >> 8 & 15)) * 60 + (t >> 4 & 15) * 10 + (t & 15);
}

void _SCHED(unsigned int now, unsigned int today, unsigned char *on, unsigned char *off,
            unsigned char *holiday, unsigned char *out)
{
    /* Byte 0 is the element count; the words follow it. */
    unsigned int *days = (unsigned int *)(holiday + 1);
    unsigned int *starts = (unsigned int *)(on + 1);
    unsigned int *ends = (unsigned int *)(off + 1);
    unsigned char n = on[0] < off[0] ? on[0] : off[0];
    unsigned char i;
    int m = _BCDMIN(now);
    int a;
    int b;

    *out = 0;
    for (i = 0; i < holiday[0]; i++)
        if (days[i] == today)
            return;
    for (i = 0; i < n; i++) {
        a = _BCDMIN(starts[i]);
        b = _BCDMIN(ends[i]);
        /* The end is exclusive, and a start after the end wraps past midnight: 21:30 to 06:00
           (1290, 360) is on at 1380 and at 300. */
        if (a <= b ? m >= a && m < b : m >= a || m < b) {
            *out = 1;
            return;
        }
    }
}

void _SlowUnit(void)
{

/* Runs first because _SCHED below reads both words. */
_CLOCK(&TIMEARRO[0],&DATEARRO[0]);
_ARR0[0] = 1;
IINTPTR = (unsigned int*)&_ARR0[1];
*IINTPTR = 0x0600;
_ARR1[0] = 1;
IINTPTR = (unsigned int*)&_ARR1[1];
*IINTPTR = 0x2130;
_ARR2[0] = 1;
IINTPTR = (unsigned int*)&_ARR2[1];
*IINTPTR = DATEARRAP[0];
_SCHED(TIMEARRO[0],DATEARRO[0],_ARR0,_ARR1,_ARR2,&BOOLARRS[0]);
}

/* end of CTRL51 controller program */
/* CTRL51 end */
