/* CTRL51 controller program */
#include "xa1.h"
xdata unsigned char _INNUM;
xdata unsigned char _SAVE_INNUM;
xdata unsigned char _OUTNUM;
xdata unsigned char _SAVE_OUTNUM;
xdata unsigned char BBOOLBLANK;
xdata int IINTBLANK;
xdata float FFLOATBLANK;
unsigned char * xdata BBOOLPTR;
int * xdata IINTPTR;
float * xdata FFLOATPTR;
xdata unsigned char _SecondTick;
xdata unsigned char _IsSlave;
xdata unsigned char _LastTick;
xdata unsigned int _Ticks;

void _CycleBegin(void)
{
    unsigned char now = _Tick;

    _Ticks += (unsigned char)(now - _LastTick);
    _LastTick = now;
    _SecondTick = 0;
    if (_Ticks >= 100) {
        _Ticks -= 100;
        _SecondTick = 1;
    }
}

#ifndef CTRL51_RUNTIME_H
#define CTRL51_RUNTIME_H

#ifndef true
#define true 1
#endif
#ifndef false
#define false 0
#endif
/* BOOL constants of block calls are written as their upper-case words. */
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* Channel images. The monitor fills the inputs before every cycle and drives
   the outputs from their images after it; values sent by other devices of the
   network land in the same images. A channel is named by its macro, DI(3).
   Variables at fixed addresses take no room of their own, so every C file of
   the program may declare them. */
#define DI(n) (DI[n])
#define DO(n) (DO[n])
#define AI(n) (AI[n])
#define AO(n) (AO[n])
xdata unsigned char DI[8] _at_ 0x100;
xdata unsigned char DO[8] _at_ 0x108;
xdata float AI[4] _at_ 0x110;
xdata float AO[2] _at_ 0x120;

/* Real-time clock kept by the monitor, BCD: hour, minute, second, day, month, year. */
xdata unsigned char _RTC[6] _at_ 0x130;
/* Counted up every 10 ms by the monitor. */
xdata volatile unsigned char _Tick _at_ 0x138;
/* Two display lines of 16 characters, shown by the monitor. */
xdata char _Display[2][16] _at_ 0x140;

/* One timer, 5 bytes. The monitor counts Count down by one every 10 ms while
   Run is set; it finds the timers through the memory spans of the image. */
struct Timers {
    unsigned long Count;
    unsigned char Run;
};

/* One pulse-width pair: the even channel is on for Duty percent of Period
   seconds, the odd channel is its complement. */
struct TPWMConfig {
    unsigned char Channel;
    unsigned char Duty;
    unsigned int Period;
    unsigned int Phase;
    unsigned char On;
};

/* The input and output channel a block is serving, set around its call. */
extern xdata unsigned char _INNUM;
extern xdata unsigned char _SAVE_INNUM;
extern xdata unsigned char _OUTNUM;
extern xdata unsigned char _SAVE_OUTNUM;

/* Arguments for outputs nobody reads, and the cursors that fill array buffers. */
extern xdata unsigned char BBOOLBLANK;
extern xdata int IINTBLANK;
extern xdata float FFLOATBLANK;
extern unsigned char * xdata BBOOLPTR;
extern int * xdata IINTPTR;
extern float * xdata FFLOATPTR;

/* Set for the one cycle in which a new second began. */
extern xdata unsigned char _SecondTick;
extern xdata unsigned char _IsSlave;
extern xdata unsigned char _LastTick;

void _CycleBegin(void);
void _SlowUnit(void);
unsigned char _TimerClaim(void);
void _TimerStart(unsigned char timer, unsigned long ticks);
unsigned char _TimerDone(unsigned char timer);

#endif

__comment #define FLOATCOUNTS	1
__global xdata float FLOATARRS[1] _at_ 0x400;
__comment #define BOOLCOUNTA	1
__global xdata unsigned char BOOLARRA[1] _at_ 0x404;
__comment #define BOOLCOUNTO	1
__global xdata unsigned char BOOLARRO[1] _at_ 0x405;
__comment #define FLOATCOUNTO	1
__global xdata float FLOATARRO[1] _at_ 0x406;
__comment #define FLOATCOUNTP	1
__global xdata float FLOATARRP[1] _at_ 0x200;
__comment #define BOOLCOUNTN	1
__global xdata unsigned char BOOLARRN[1] _at_ 0x40a;
__comment #define _ALLTHESTATICS 4
__comment #define _ALLTHERETAINS 0
__global xdata unsigned char _ARR0[9];
__global xdata int X65_TMR;
__global xdata unsigned char X65_LAST;
__comment #define _TimesCount 1
__comment #define AddrTimerStruct 0x40b
__global xdata struct Timers ReserveTimeStructs[1] _at_ 0x40b;
#define IS_SLAVE true
void _AVG(unsigned char *in, float *out)
{
    float *v = (float *)(in + 1);
    float sum = 0;
    unsigned char i;

    for (i = 0; i < in[0]; i++)
        sum += v[i];
    *out = in[0] != 0 ? sum / in[0] : 0;
}

void _ALARM(float in, float low, float high, unsigned char *out)
{
    *out = in < low || in > high;
}

xdata unsigned char _TimersUsed;

/* A timer number from 1 for a block that asks for the first time, 0 when all are taken. */
unsigned char _TimerClaim(void)
{
    if (_TimersUsed >= sizeof(ReserveTimeStructs) / sizeof(ReserveTimeStructs[0]))
        return 0;
    return ++_TimersUsed;
}

void _TimerStart(unsigned char timer, unsigned long ticks)
{
    ReserveTimeStructs[timer - 1].Run = 0;
    ReserveTimeStructs[timer - 1].Count = ticks;
    ReserveTimeStructs[timer - 1].Run = 1;
}

unsigned char _TimerDone(unsigned char timer)
{
    return ReserveTimeStructs[timer - 1].Count == 0;
}

xdata int _DELAY_TMR;
xdata unsigned char _DELAY_LAST;

void _DELAY(unsigned char in, int sec, unsigned char *out)
{
    if (_DELAY_TMR == 0)
        _DELAY_TMR = _TimerClaim();
    if (in && !_DELAY_LAST && _DELAY_TMR != 0)
        _TimerStart(_DELAY_TMR, (unsigned long)(sec > 0 ? sec : 0) * 100);
    _DELAY_LAST = in;
    *out = in && _DELAY_TMR != 0 && _TimerDone(_DELAY_TMR);
}

void main(void)
{
    _IsSlave = IS_SLAVE;
    _LastTick = _Tick;
    for (;;) {
        _CycleBegin();

_SAVE_INNUM = _INNUM;
_INNUM = 0;
_ARR0[0] = 2;
FFLOATPTR = (float*)&_ARR0[1];
*FFLOATPTR = AI(0);
FFLOATPTR = (float*)&_ARR0[5];
*FFLOATPTR = AI(1);
_AVG(_ARR0,&FLOATARRS[0]);
_INNUM = _SAVE_INNUM;
_SAVE_INNUM = _INNUM;
_INNUM = 2;
_ARR0[0] = 1;
FFLOATPTR = (float*)&_ARR0[1];
*FFLOATPTR = AI(2);
_AVG(_ARR0,&FLOATARRO[0]);
_INNUM = _SAVE_INNUM;
_ALARM(FLOATARRS[0],FLOATARRP[0],99,&BOOLARRA[0]);
_DELAY_TMR = X65_TMR;
_DELAY_LAST = X65_LAST;
_SAVE_OUTNUM = _OUTNUM;
_OUTNUM = 0;
_DELAY(BOOLARRN[0],60,&BOOLARRO[0]);
X65_TMR = _DELAY_TMR;
X65_LAST = _DELAY_LAST;
_OUTNUM = _SAVE_OUTNUM;
DO(0) = BOOLARRO[0];
DO(1) = DO[1];
        if (_SecondTick)
            _SlowUnit();
    }
}


__global xdata char __RAMCheckByte;
/* end of CTRL51 controller program */
/* CTRL51 end */
