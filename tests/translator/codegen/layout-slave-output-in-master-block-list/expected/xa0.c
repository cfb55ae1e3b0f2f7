/* CTRL51 controller program */
#include "xa0.h"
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

__comment #define BOOLCOUNTS	1
__global xdata unsigned char BOOLARRS[1] _at_ 0x400;
__comment #define BOOLCOUNTA	1
__global xdata unsigned char BOOLARRA[1] _at_ 0x401;
__comment #define FLOATCOUNTO	1
__global xdata float FLOATARRO[1] _at_ 0x402;
__comment #define TIMECOUNTO	1
__global xdata unsigned int TIMEARRO[1] _at_ 0x406;
__comment #define DATECOUNTO	1
__global xdata unsigned int DATEARRO[1] _at_ 0x408;
__comment #define FLOATCOUNTP	1
__global xdata float FLOATARRP[1] _at_ 0x200;
__comment #define DATECOUNTAP	1
__global xdata unsigned int DATEARRAP[1] _at_ 0x204;
__comment #define FLOATCOUNTN	2
__global xdata float FLOATARRN[2] _at_ 0x40a;
__comment #define _ALLTHESTATICS 6
__comment #define _ALLTHERETAINS 0
__comment #define BCELLCOUNT	2
__global xdata unsigned char BOOLCELLS[2] _at_ 0x412;
__comment #define FCELLCOUNT	1
__global xdata float FLOATCELLS[1] _at_ 0x414;
__global xdata unsigned char _ARR0[3];
__global xdata unsigned char _ARR1[3];
__global xdata unsigned char _ARR2[3];
#define IS_SLAVE false
float _ADD(float in1, float in2)
{
    return in1 + in2;
}

void _ALARM(float in, float low, float high, unsigned char *out)
{
    *out = in < low || in > high;
}

void main(void)
{
    _IsSlave = IS_SLAVE;
    _LastTick = _Tick;
    for (;;) {
        _CycleBegin();

FLOATARRO[0] = _ADD(FLOATARRN[0],FLOATARRN[1]);
_SAVE_OUTNUM = _OUTNUM;
_OUTNUM = 0;
_ALARM(FLOATARRO[0],FLOATARRP[0],60,&BOOLARRA[0]);
_OUTNUM = _SAVE_OUTNUM;
DO(0) = BOOLARRA[0];
        if (_SecondTick)
            _SlowUnit();
    }
}


__global xdata char __RAMCheckByte;
/* end of CTRL51 controller program */
/* CTRL51 end */
