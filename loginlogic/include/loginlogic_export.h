#pragma once

// Marks what libzel_login.so exports; everything else is built hidden.
#define LOGINLOGIC_API __attribute__((visibility("default")))
