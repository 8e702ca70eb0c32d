/*
 * Runs openssl from a constructor to make an authority, a server certificate signed by it and a
 * second, unrelated authority. Paths are filled in before the commands run, so a set path doesn't
 * prove that its file exists: users check `ok` first. The files last as long as the object, whose
 * destructor removes the folder.
 */
#pragma once
// Test certificates made at test time with the openssl tool: an authority and a server
// certificate it signed for "localhost" and 127.0.0.1, in a fresh temporary folder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zarvo::testing {

struct TestCerts {
    std::filesystem::path dir;
    std::string ca_cert, server_cert, server_key, other_ca_cert;
    bool ok = false;

    // A file that can't be opened gives an empty string, not an error.
    static std::string read(const std::string& path) {
        std::ifstream f(path);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    TestCerts() {
        // A writable array, because mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/zarvo_certs_XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        if (!made) return;
        dir = made;
        const std::string d = dir.string();
        ca_cert = d + "/ca.crt";
        server_cert = d + "/server.crt";
        server_key = d + "/server.key";
        other_ca_cert = d + "/other.crt";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // openssl reads it.
        std::ofstream(d + "/ext.cnf") << "subjectAltName=DNS:localhost,DNS:127.0.0.1,DNS:127.0.0.2,IP:127.0.0.1,IP:127.0.0.2\n";
        const std::string q = " >/dev/null 2>&1";
        // `-nodes` leaves the keys unencrypted, so openssl doesn't stop to ask for a passphrase.
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        // Order matters: the last command signs the request from the third with the authority from
        // the first.
        const std::string cmds[] = {
            "openssl req -x509" + ec + " -days 2 -subj /CN=ZarvoTestCA -keyout " + d + "/ca.key -out " +
                ca_cert + q,
            "openssl req -x509" + ec + " -days 2 -subj /CN=OtherCA -keyout " + d + "/other.key -out " +
                other_ca_cert + q,
            "openssl req" + ec + " -subj /CN=localhost -keyout " + server_key + " -out " + d + "/server.csr" +
                q,
            "openssl x509 -req -days 2 -in " + d + "/server.csr -CA " + ca_cert + " -CAkey " + d +
                "/ca.key -CAcreateserial -extfile " + d + "/ext.cnf -out " + server_cert + q,
        };
        for (const auto& c : cmds)
            if (std::system(c.c_str()) != 0) return;
        ok = true;
    }
    ~TestCerts() {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    // A copy would delete the folder while the other object still used it.
    TestCerts(const TestCerts&) = delete;
    TestCerts& operator=(const TestCerts&) = delete;
};

}  // namespace zarvo::testing
