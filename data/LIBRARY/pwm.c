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
