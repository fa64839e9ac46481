// Included by includes.ps through the standard file include.

#include "shadecolor.hlsli"

#define SHADE SHADE_COLOR
