/* Sets out sec seconds after in rises and clears it as soon as in falls; without a timer it stays
   0. */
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
