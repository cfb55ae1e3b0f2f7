void _SlowUnit(void)
{
