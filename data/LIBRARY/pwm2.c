/* Flips the output whenever the timer runs out and reloads it with the length of the new phase; a
   duty at or beyond 0 or 100 holds the output steady. */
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
        /* Duty 25 of period 8 gives 200 ticks on and 800 - 200 = 600 off. */
        _TimerStart(_PWM2_TMR, _PWM2_ON ? on : (unsigned long)period * 100 - on);
    }
    *out = _PWM2_ON;
}
