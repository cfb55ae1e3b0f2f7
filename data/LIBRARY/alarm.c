/* Sets out strictly outside low..high; a value equal to either limit gives 0. */
void _ALARM(float in, float low, float high, unsigned char *out)
{
    *out = in < low || in > high;
}
