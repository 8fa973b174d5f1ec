#pragma once
#include <string>

// Writes a certificate authority and a server certificate for 127.0.0.1 signed by it, with
// the server's key, as PEM files in the folder: "ca.pem", "server.pem", "server-key.pem".
bool writeTestCertificates(const std::string& folder);
