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

__comment #define FLOATCOUNTS	1
__global xdata float FLOATARRS[1] _at_ 0x400;
__comment #define BOOLCOUNTA	1
__global xdata unsigned char BOOLARRA[1] _at_ 0x404;
__comment #define BOOLCOUNTO	3
__global xdata unsigned char BOOLARRO[3] _at_ 0x405;
__comment #define TIMECOUNTO	1
__global xdata unsigned int TIMEARRO[1] _at_ 0x408;
__comment #define DATECOUNTO	1
__global xdata unsigned int DATEARRO[1] _at_ 0x40a;
__comment #define PWMCOUNTO	1
__global xdata unsigned char PWMARRO[1] _at_ 0x40c;
__comment #define PWM2COUNTO	1
__global xdata unsigned char PWM2ARRO[1] _at_ 0x40d;
__comment #define INTCOUNTAO	3
__global xdata int INTARRAO[3] _at_ 0x40e;
__comment #define INTCOUNTP	1
__global xdata int INTARRP[1] _at_ 0x200;
__comment #define FLOATCOUNTP	1
__global xdata float FLOATARRP[1] _at_ 0x202;
__comment #define FLOATCOUNTL	1
__global xdata float FLOATARRL[1] _at_ 0x180;
__comment #define INTCOUNTR	1
__global xdata int INTARRR[1] _at_ 0x206;
__comment #define _ALLTHESTATICS 6
__comment #define _ALLTHERETAINS 2
__global xdata unsigned char _ARR0[13];
__global xdata unsigned char _ARR1[5];
__global xdata unsigned char _ARR2[5];
__global xdata int X16_TMR;
__global xdata unsigned char X16_LAST;
__global xdata unsigned char X25_LAST;
__global xdata unsigned char X31_LAST;
__global xdata int X55_SLOT;
__global xdata int X59_TMR;
__global xdata unsigned char X59_ON;
__comment #define _TimesCount 2
__comment #define AddrTimerStruct 0x414
__global xdata struct Timers ReserveTimeStructs[2] _at_ 0x414;
__comment #define PWMsCount 1
__global xdata struct TPWMConfig PWMConfigs[1];
#define IS_SLAVE false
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

/* in[0] holds the element count, the elements follow. */
void _AND(unsigned char *in, unsigned char *out)
{
    unsigned char i;

    *out = in[0] != 0;
    for (i = 1; i <= in[0]; i++)
        if (!in[i])
            *out = 0;
}

xdata unsigned char _COUNTER_LAST;

int _COUNTER(unsigned char in, unsigned char reset, int count)
{
    if (reset)
        count = 0;
    else if (in && !_COUNTER_LAST)
        count++;
    _COUNTER_LAST = in;
    return count;
}

xdata unsigned char _SHIFT_LAST;

void _SHIFT(unsigned char clk, int in, unsigned char *out)
{
    int *v = (int *)(out + 1);
    unsigned char i;

    if (clk && !_SHIFT_LAST && out[0] != 0) {
        for (i = out[0] - 1; i != 0; i--)
            v[i] = v[i - 1];
        v[0] = in;
    }
    _SHIFT_LAST = clk;
}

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

float _ADD(float in1, float in2)
{
    return in1 + in2;
}

void _TEXT(char *text, int row, unsigned char show)
{
    char *line;
    unsigned char i;

    if (!show || row < 0 || row > 1)
        return;
    line = _Display[row];
    for (i = 0; i < 16 && text[i] != 0; i++)
        line[i] = text[i];
    for (; i < 16; i++)
        line[i] = ' ';
}

xdata unsigned char _PWMUsed;

void _PWMSVC(void)
{
#ifdef PWMsCount
    unsigned char i;
    struct TPWMConfig *c;

    for (i = 0; i < _PWMUsed; i++) {
        c = &PWMConfigs[i];
        if (_SecondTick && ++c->Phase >= c->Period)
            c->Phase = 0;
        c->On = (unsigned long)c->Phase * 100 < (unsigned long)c->Duty * c->Period;
        DO(c->Channel) = c->On;
        DO(c->Channel + 1) = !c->On;
    }
#endif
}

xdata int _PWM_SLOT;

/* The pair is the one the output is copied to (_OUTNUM); each block takes the
   next free pulse-width slot on its first call. */
void _PWM(float duty, int period, unsigned char *out)
{
#ifdef PWMsCount
    struct TPWMConfig *c;

    if (_PWM_SLOT == 0 && _PWMUsed < PWMsCount)
        _PWM_SLOT = ++_PWMUsed;
    if (_PWM_SLOT != 0) {
        c = &PWMConfigs[_PWM_SLOT - 1];
        c->Channel = _OUTNUM & 0xFE;
        c->Duty = duty <= 0 ? 0 : duty >= 100 ? 100 : (unsigned char)duty;
        c->Period = period > 0 ? period : 0;
        *out = c->On;
        return;
    }
#endif
    *out = 0;
}

xdata int _PWM2_TMR;
xdata unsigned char _PWM2_ON;

void _PWM2(float duty, int period, unsigned char *out)
{
    unsigned long on;

    if (_PWM2_TMR == 0)
        _PWM2_TMR = _TimerClaim();
    if (_PWM2_TMR == 0 || period <= 0 || duty <= 0) {
        _PWM2_ON = 0;
    } else if (duty >= 100) {
        _PWM2_ON = 1;
    } else if (_TimerDone(_PWM2_TMR)) {
        /* duty percent of period seconds, in 10 ms ticks */
        on = (unsigned long)(duty * period);
        _PWM2_ON = !_PWM2_ON;
        _TimerStart(_PWM2_TMR, _PWM2_ON ? on : (unsigned long)period * 100 - on);
    }
    *out = _PWM2_ON;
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
BBOOLPTR = (unsigned char*)&_ARR0[1];
*BBOOLPTR = DI(0);
BBOOLPTR = (unsigned char*)&_ARR0[2];
*BBOOLPTR = DI(0);
_AND(_ARR0,&BOOLARRO[2]);
_INNUM = _SAVE_INNUM;
_COUNTER_LAST = X25_LAST;
_SAVE_INNUM = _INNUM;
_INNUM = 0;
INTARRR[0] = _COUNTER(BOOLARRO[2],DI(0),INTARRR[0]);
X25_LAST = _COUNTER_LAST;
_INNUM = _SAVE_INNUM;
_SHIFT_LAST = X31_LAST;
_SAVE_INNUM = _INNUM;
_INNUM = 3;
_ARR0[0] = 3;
IINTPTR = (int*)&_ARR0[1];
*IINTPTR = INTARRAO[0];
IINTPTR = (int*)&_ARR0[3];
*IINTPTR = INTARRAO[1];
IINTPTR = (int*)&_ARR0[5];
*IINTPTR = INTARRAO[2];
_SHIFT(DI(3),INTARRR[0],_ARR0);
X31_LAST = _SHIFT_LAST;
_INNUM = _SAVE_INNUM;
IINTPTR = (int*)&_ARR0[1];
INTARRAO[0] = *IINTPTR;
IINTPTR = (int*)&_ARR0[3];
INTARRAO[1] = *IINTPTR;
IINTPTR = (int*)&_ARR0[5];
INTARRAO[2] = *IINTPTR;
_SAVE_INNUM = _INNUM;
_INNUM = 0;
_ARR0[0] = 3;
FFLOATPTR = (float*)&_ARR0[1];
*FFLOATPTR = AI(0);
FFLOATPTR = (float*)&_ARR0[5];
*FFLOATPTR = AI(1);
FFLOATPTR = (float*)&_ARR0[9];
*FFLOATPTR = AI(2);
_AVG(_ARR0,&FLOATARRS[0]);
_INNUM = _SAVE_INNUM;
_ALARM(FLOATARRS[0],FLOATARRP[0],30.5,&BOOLARRA[0]);
_SAVE_OUTNUM = _OUTNUM;
_OUTNUM = 0;
FLOATARRL[0] = _ADD(FLOATARRS[0],2.5);
_OUTNUM = _SAVE_OUTNUM;
_TEXT("Room too warm",1,BOOLARRA[0]);
_PWM_SLOT = X55_SLOT;
_SAVE_INNUM = _INNUM;
_INNUM = 3;
_SAVE_OUTNUM = _OUTNUM;
_OUTNUM = 4;
_PWM(AI(3),10,&PWMARRO[0]);
X55_SLOT = _PWM_SLOT;
_INNUM = _SAVE_INNUM;
_OUTNUM = _SAVE_OUTNUM;
DO(4) = PWMARRO[0];
DO(5) = PWMARRO[0];
_PWM2_TMR = X59_TMR;
_PWM2_ON = X59_ON;
_SAVE_OUTNUM = _OUTNUM;
_OUTNUM = 7;
_PWM2(FLOATARRL[0],20,&PWM2ARRO[0]);
X59_TMR = _PWM2_TMR;
X59_ON = _PWM2_ON;
_OUTNUM = _SAVE_OUTNUM;
DO(7) = PWM2ARRO[0];
_DELAY_TMR = X16_TMR;
_DELAY_LAST = X16_LAST;
_SAVE_OUTNUM = _OUTNUM;
_OUTNUM = 0;
_DELAY(BOOLARRO[0],INTARRP[0],&BOOLARRO[1]);
X16_TMR = _DELAY_TMR;
X16_LAST = _DELAY_LAST;
_OUTNUM = _SAVE_OUTNUM;
DO(0) = BOOLARRO[1];
_PWMSVC();
DO(1) = DI(4);
        if (_SecondTick)
            _SlowUnit();
    }
}


__global xdata char __RAMCheckByte;
/* end of CTRL51 controller program */
/* CTRL51 end */
