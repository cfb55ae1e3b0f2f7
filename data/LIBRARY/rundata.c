/* Holds run-time variables shared by the blocks and, at the start of each cycle, turns _Tick into
   a _SecondTick that lasts one cycle. */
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

    /* The byte cast keeps the difference right when the tick wraps: from 250 to 5 gives 11. */
    _Ticks += (unsigned char)(now - _LastTick);
    _LastTick = now;
    _SecondTick = 0;
    if (_Ticks >= 100) {
        /* Keeps the remainder so that seconds do not drift. */
        _Ticks -= 100;
        _SecondTick = 1;
    }
}
