// The compile settings (config-http.xml): the compile server with its
// alternative and proxy, or the local build with the folder of the C tools.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "xml/xmlparent.h"

class THTTPConfig : public TXMLParent {
  public:
    static THTTPConfig* Create() { return Make<THTTPConfig>(); }
    static void Free(THTTPConfig* config) { delete config; }
    void DefineFields() override;

    // Getters give "" for a member without value.
    std::string GetHost() const { return std::string(FHost.View()); }
    std::string GetAltHost() const { return std::string(FAltHost.View()); }
    std::string GetUrl() const { return std::string(FUrl.View()); }
    bool GetUseProxy() const { return FUseProxy; }
    std::string GetProxy() const { return std::string(FProxy.View()); }
    int32_t GetPort() const { return FPort; }
    std::string GetUser() const { return std::string(FUser.View()); }
    std::string GetPassword() const { return std::string(FPassword.View()); }
    bool GetLocal() const { return FLocal; }
    std::string GetComDir() const { return std::string(FComDir.View()); }
    bool GetDelete() const { return FDelete; }

    // Every setter but the password's marks the settings for writing.
    void SetHost(std::string_view host) { FHost.Assign(host), FModified = true; }
    void SetAltHost(std::string_view host) { FAltHost.Assign(host), FModified = true; }
    void SetUrl(std::string_view url) { FUrl.Assign(url), FModified = true; }
    void SetUseProxy(bool useProxy) { FUseProxy = useProxy, FModified = true; }
    void SetProxy(std::string_view proxy) { FProxy.Assign(proxy), FModified = true; }
    void SetPort(int32_t port) { FPort = port, FModified = true; }
    void SetUser(std::string_view user) { FUser.Assign(user), FModified = true; }
    // Kept for the run only, never written.
    void SetPassword(std::string_view password) { FPassword.Assign(password); }
    void SetLocal(bool local) { FLocal = local, FModified = true; }
    void SetComDir(std::string_view folder) { FComDir.Assign(folder), FModified = true; }
    void SetDelete(bool remove) { FDelete = remove, FModified = true; }

    // The alternative server becomes the main one and the main one the
    // alternative; marks the settings for writing.
    void SwapHosts() { std::swap(FHost, FAltHost), FModified = true; }

    bool GetModified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }

  private:
    TOwnedString FHost;
    TOwnedString FAltHost;
    TOwnedString FUrl;
    bool FUseProxy = false;
    TOwnedString FProxy;
    int32_t FPort = 80;
    TOwnedString FUser;
    TOwnedString FPassword;
    bool FModified = false;
    bool FLocal = false;
    TOwnedString FComDir;
    bool FDelete = true;
};
