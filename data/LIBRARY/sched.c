/* Sets out while now lies in one of the paired on and off windows; a listed holiday returns first
   and leaves it 0. */
void _SCHED(unsigned int now, unsigned int today, unsigned char *on, unsigned char *off,
            unsigned char *holiday, unsigned char *out)
{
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
        /* The start is included, the end is not. A start after the end runs over midnight: 22:00
           to 06:00 holds at 23:00 and 05:00. */
        if (a <= b ? m >= a && m < b : m >= a || m < b) {
            *out = 1;
            return;
        }
    }
}
