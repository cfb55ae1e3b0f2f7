/* Adds in single precision, so the result is rounded to a float. */
float _ADD(float in1, float in2)
{
    return in1 + in2;
}
