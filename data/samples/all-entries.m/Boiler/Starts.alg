FILE = "Starts\\Starts.ab";
CAPTION = "Group";
COMMENT = "Blocks drawn as one";
FUNCTION = "GROUP";
LEVEL = DEVICE;
UNDERLEVEL = DEVICE;
CONTAINER = TRUE;
MODEL = FALSE;
LIST = FALSE;
PARAMETER = X{
IO = INPUT;
VISIBLE = TRUE;
TYPE = BOOL;
COMMENT = "input of the group";
}
PARAMETER = Y{
IO = OUTPUT;
VISIBLE = TRUE;
TYPE = INT;
COMMENT = "output of the group";
}
