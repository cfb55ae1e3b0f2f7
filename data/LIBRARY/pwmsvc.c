/* Advances each claimed slot by one phase per second and drives its two outputs in opposition. */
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
        /* Cross-multiplied to avoid a division: Duty 30 of Period 10 is on in phases 0 to 2. */
        c->On = (unsigned long)c->Phase * 100 < (unsigned long)c->Duty * c->Period;
        DO(c->Channel) = c->On;
        DO(c->Channel + 1) = !c->On;
    }
#endif
}
