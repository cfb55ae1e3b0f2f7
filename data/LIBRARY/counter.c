/* Counts rising edges of in onto the count the caller passes back each call; reset wins over an
   edge. */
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
