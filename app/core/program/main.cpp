#include "app/core/zarnApplication.h"

int main() { return corvaneMain(); }
