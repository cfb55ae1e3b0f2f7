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
