#pragma once

// The index list of the two closed boxes (the cube and the basic model),
// which number their corners alike: 0 to 3 on the face z = min, 4 to 7 on
// z = max, each face going (low x, low y), (low x, high y), (high x, high y),
// (high x, low y). Two triangles per face, each clockwise seen from outside.
const unsigned int BoxIndices[36] = {
    0, 1, 2, 0, 2, 3,  // z = min
    4, 6, 5, 4, 7, 6,  // z = max
    4, 5, 1, 4, 1, 0,  // x = min
    3, 2, 6, 3, 6, 7,  // x = max
    1, 5, 6, 1, 6, 2,  // y = max
    4, 0, 3, 4, 3, 7,  // y = min
};
