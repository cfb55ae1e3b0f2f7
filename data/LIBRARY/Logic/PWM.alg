CAPTION = "PWM";
COMMENT = "Pulse-width output on a channel pair";
FUNCTION = "PWM";
LEVEL = DEVICE;
UNDERLEVEL = DEVICE;
CONTAINER = FALSE;
MODEL = FALSE;
LIST = FALSE;
PARAMETER = DUTY{
IO = INPUT;
VISIBLE = TRUE;
TYPE = FLOAT;
VALUE = "50";
COMMENT = "duty in percent";
}
PARAMETER = PERIOD{
IO = INPUT;
VISIBLE = TRUE;
TYPE = INT;
VALUE = "10";
COMMENT = "period in seconds";
}
PARAMETER = OUT{
IO = OUTPUT;
VISIBLE = TRUE;
TYPE = BOOL;
COMMENT = "to DO n and n+1";
}
