/* Averages the floats packed right after the count byte; an empty list gives 0, not a division by
   zero. */
void _AVG(unsigned char *in, float *out)
{
    float *v = (float *)(in + 1);
    float sum = 0;
    unsigned char i;

    for (i = 0; i < in[0]; i++)
        sum += v[i];
    *out = in[0] != 0 ? sum / in[0] : 0;
}
